#pragma once

#include <QLayout>
#include <QList>

#include <optional>

namespace vellora {

// Stacks items top to bottom across the full width, each at its preferred
// height. Extra height is shared equally by the growing items; the others
// keep their heights. When space runs short the yielding items give way
// first, then the growing items, each down to its minimum height.
class PackColumn : public QLayout {
public:
    explicit PackColumn(QWidget *parent = nullptr);
    ~PackColumn() override;

    void add_fixed(QWidget *widget);
    void add_fixed(QLayout *layout);
    void add_growing(QWidget *widget, int preferred_height);
    // Keeps preferred_height while there is room; gives way before anything else.
    void add_yielding(QWidget *widget, int preferred_height);
    void add_gap(int height);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    Qt::Orientations expandingDirections() const override;
    void invalidate() override;

private:
    struct Entry {
        QLayoutItem *item;
        bool grows;
        int preferred_height; // of a growing or yielding item
        bool yields = false;
    };

    int preferred_height(const Entry &entry) const;
    int minimum_height(const Entry &entry) const;
    QSize total(bool minimum) const;

    QList<Entry> entries;
    // Qt asks for both sizes many times while the window is built and shown;
    // each answer asks every item, so they are kept until the layout changes.
    mutable std::optional<QSize> size_hint_cache;
    mutable std::optional<QSize> minimum_size_cache;
};

} // namespace vellora
