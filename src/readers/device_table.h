#pragma once

#include <QString>

#include <optional>

namespace vellora {

// How many parent links are followed at most. Real stacks are a few levels
// deep; the bound only stops an answer that loops.
inline constexpr int MAX_PARENT_STEPS = 8;

// Whether text is one device name: not empty, no white space. lsblk answers a
// device it rejects with a message of several words.
bool is_one_name(const QString &text);

// The kernel name of the whole disk under kname, climbed in a device table as
// `lsblk -lno KNAME,PKNAME` prints it, while a device has exactly one parent:
//   sda3      sda
//   dm-0      sda3
//   sdb
// Absent when a device on the way has several parents (RAID, a volume over
// two disks). A device missing from the table has no parent.
std::optional<QString> whole_disk_name(const QString &table, const QString &kname);

} // namespace vellora
