// Any df output gives rows that keep their fields whole and list lines in
// the fixed layout.
#include "fuzz_input.h"
#include "readers/volume_rows.h"

namespace {

// QChar::isSpace also covers Unicode spaces such as the no-break space, so this is stricter than
// looking for blanks and tabs.
bool has_space(const QString &text)
{
    for (const QChar c : text) {
        if (c.isSpace())
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using vellora::fuzz::broken;
    const QString text = vellora::fuzz::input_text(data, size);
    for (const vellora::DfRow &row : vellora::listed_df_rows(text)) {
        for (const QString *field : {&row.device, &row.fstype, &row.size, &row.used, &row.avail, &row.percent}) {
            if (field->isEmpty() || has_space(*field))
                broken("a leading field is empty or holds white space");
        }
        // Spaces inside a mount point are legal, so only a leading one or a line break shows that
        // the row was split in the wrong place.
        if (row.mountpoint.isEmpty() || row.mountpoint.front().isSpace() || row.mountpoint.contains(QLatin1Char('\n')))
            broken("the mount point is not the rest of its line");
        if (!vellora::worth_listing(row))
            broken("a filtered row was listed");

        // The UUID is cut from the device name so that it varies with the input: its last 13
        // characters, or the whole name when shorter.
        const QString uuid = row.device.right(13);
        const QString line = vellora::volume_line(row, uuid);
        if (!line.startsWith(row.device) || !line.endsWith(row.avail + QLatin1String(" free")))
            broken("the list line cut a value");
        if (!line.contains(QLatin1String(" [UUID:") + uuid) || !line.contains(row.size + QLatin1String(" total ")))
            broken("the list line lost a value");
        // This is a lower bound only, since long values may widen the line but must not be cut.
        if (line.size() < 57)
            broken("the list line is shorter than its padding");
    }
    return 0;
}
