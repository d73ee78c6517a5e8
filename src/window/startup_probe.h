#pragma once

#include "tools/volume_tools.h"
#include "window/drive_panel.h"

#include <QImage>
#include <QList>

namespace vellora {

// The slow parts of the window's start that need no widget: the volume list's
// df and blkid runs, the drive list's lsblk runs, and the icon's decoding. The program runs them on a
// helper thread while Qt and the window are being built.
struct StartupProbe {
    VolumeProbe volumes;
    DriveListing drives;
    QList<QImage> icon_images;
};

StartupProbe run_startup_probe() noexcept;

} // namespace vellora
