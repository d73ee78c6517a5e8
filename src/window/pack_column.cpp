/*
 * A vertical layout that keeps its items as entries marked fixed, growing or yielding. The add
 * functions fill the entries, and total sums them into the size hint and the minimum size, both
 * cached until invalidate. setGeometry starts from the preferred heights, hands out what is left
 * over or takes back what is missing, then places the items from the top down. Sizing and placing
 * both rely on takes_no_room, so a hidden item counts for nothing in either.
 */
#include "window/pack_column.h"

#include <QSpacerItem>
#include <QWidget>

#include <algorithm>

namespace vellora {

namespace {

// A hidden widget takes no room; a gap always does (Qt calls every spacer empty).
bool takes_no_room(QLayoutItem *item)
{
    return !item->spacerItem() && item->isEmpty();
}

} // namespace

PackColumn::PackColumn(QWidget *parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

PackColumn::~PackColumn()
{
    // The layout owns its items, and takeAt hands each one over for deletion. Deleting a
    // QWidgetItem leaves its widget alone, which belongs to its parent widget.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void PackColumn::add_fixed(QWidget *widget)
{
    // Makes the widget a child of the one this layout is installed on; storing the item alone
    // would not.
    addChildWidget(widget);
    entries.append({new QWidgetItem(widget), false, 0});
    invalidate();
}

void PackColumn::add_fixed(QLayout *layout)
{
    addChildLayout(layout);
    // A layout is itself a layout item, so it needs no wrapper.
    entries.append({layout, false, 0});
    invalidate();
}

void PackColumn::add_growing(QWidget *widget, int preferred_height)
{
    addChildWidget(widget);
    entries.append({new QWidgetItem(widget), true, preferred_height});
    invalidate();
}

void PackColumn::add_yielding(QWidget *widget, int preferred_height)
{
    addChildWidget(widget);
    entries.append({new QWidgetItem(widget), false, preferred_height, true});
    invalidate();
}

void PackColumn::add_gap(int height)
{
    addItem(new QSpacerItem(0, height, QSizePolicy::Minimum, QSizePolicy::Fixed));
}

void PackColumn::addItem(QLayoutItem *item)
{
    // Items that come in this way, gaps among them, are fixed.
    entries.append({item, false, 0});
    invalidate();
}

int PackColumn::count() const
{
    return static_cast<int>(entries.size());
}

QLayoutItem *PackColumn::itemAt(int index) const
{
    return index >= 0 && index < entries.size() ? entries[index].item : nullptr;
}

QLayoutItem *PackColumn::takeAt(int index)
{
    if (index < 0 || index >= entries.size())
        return nullptr;
    // The caller owns the item from here on.
    QLayoutItem *item = entries.takeAt(index).item;
    invalidate();
    return item;
}

int PackColumn::preferred_height(const Entry &entry) const
{
    if (takes_no_room(entry.item))
        return 0;
    if (!entry.grows && !entry.yields)
        return entry.item->sizeHint().height();
    // The item's own limits win over the wish: a preferred height of 100 with a minimum of 120
    // gives 120.
    return std::clamp(entry.preferred_height, entry.item->minimumSize().height(), entry.item->maximumSize().height());
}

int PackColumn::minimum_height(const Entry &entry) const
{
    if (takes_no_room(entry.item))
        return 0;
    // A fixed item's minimum is its size hint, so it is never squeezed.
    return entry.grows || entry.yields ? entry.item->minimumSize().height() : entry.item->sizeHint().height();
}

QSize PackColumn::total(bool minimum) const
{
    int width = 0;
    int height = 0;
    for (const Entry &entry : entries) {
        if (takes_no_room(entry.item))
            continue;
        const QSize size = minimum ? entry.item->minimumSize() : entry.item->sizeHint();
        width = std::max(width, size.width());
        height += minimum ? minimum_height(entry) : preferred_height(entry);
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

QSize PackColumn::sizeHint() const
{
    if (!size_hint_cache)
        size_hint_cache = total(false);
    return *size_hint_cache;
}

QSize PackColumn::minimumSize() const
{
    if (!minimum_size_cache)
        minimum_size_cache = total(true);
    return *minimum_size_cache;
}

void PackColumn::invalidate()
{
    // Emptied before the base call, so that a layout pass it sets off measures the items afresh.
    size_hint_cache.reset();
    minimum_size_cache.reset();
    QLayout::invalidate();
}

Qt::Orientations PackColumn::expandingDirections() const
{
    return Qt::Horizontal | Qt::Vertical;
}

void PackColumn::setGeometry(const QRect &rect)
{
    // Must come first: contentsRect works from the geometry stored here.
    QLayout::setGeometry(rect);
    const QRect area = contentsRect();

    QList<int> heights;
    int used = 0;
    int growing = 0;
    for (const Entry &entry : entries) {
        heights.append(preferred_height(entry));
        used += heights.last();
        growing += entry.grows && !takes_no_room(entry.item) ? 1 : 0;
    }

    int extra = area.height() - used;
    if (extra > 0 && growing > 0) {
        // Equal shares; the first growing items take the odd pixels.
        int index = 0;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (!entries[i].grows || takes_no_room(entries[i].item))
                continue;
            // With 11 pixels for three growing items each gets 3, and the first two one more: 4,
            // 4, 3.
            heights[i] += extra / growing + (index++ < extra % growing ? 1 : 0);
        }
    }
    // Too little room: take it from the yielding items first, then from the
    // growing items, evenly, each down to its minimum.
    int shortage = -extra;
    // Goes in order, so the first yielding item is down to its minimum before the next gives
    // anything. With room to spare shortage is not positive, and both loops are skipped.
    for (qsizetype i = 0; i < entries.size() && shortage > 0; ++i) {
        if (!entries[i].yields)
            continue;
        const int taken = std::min(shortage, heights[i] - minimum_height(entries[i]));
        heights[i] -= std::max(taken, 0);
        shortage -= std::max(taken, 0);
    }
    // Goes in rounds, as an item may reach its minimum before giving its full share. Short of 10,
    // with two items 3 and 20 above their minimums, the share is 5: they give 3 and 5, and the
    // second gives the last 2 in the next round.
    while (shortage > 0) {
        int yielding = 0;
        for (qsizetype i = 0; i < entries.size(); ++i)
            yielding += entries[i].grows && heights[i] > minimum_height(entries[i]) ? 1 : 0;
        // Nothing can shrink further. Without this the loop would not end; the items then run past
        // the bottom of the area.
        if (yielding == 0)
            break;
        // At least 1, since a shortage smaller than the number of items would divide to 0 and take
        // nothing.
        const int share = std::max(1, shortage / yielding);
        for (qsizetype i = 0; i < entries.size() && shortage > 0; ++i) {
            if (!entries[i].grows)
                continue;
            const int taken = std::min({share, shortage, heights[i] - minimum_height(entries[i])});
            if (taken <= 0)
                continue;
            heights[i] -= taken;
            shortage -= taken;
        }
    }

    int y = area.top();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        entries[i].item->setGeometry(QRect(area.left(), y, area.width(), heights[i]));
        y += heights[i];
    }
}

} // namespace vellora
