#!/usr/bin/env bash
# Installs the Debian 12 packages that Vellora needs to build, run and be
# tested, asking apt-get only for those that are missing.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libgl-dev
  # run: Qt platform plugins, the SQLite driver, the charts, a font, and the tools the window calls
  # (nvme-cli for NVMe self-tests under smartctl 7.3)
  qt6-qpa-plugins libqt6sql6-sqlite libqt6charts6 qt6-wayland fonts-dejavu-core fonts-noto-color-emoji util-linux smartmontools udisks2 sudo nvme-cli
  # test: real block devices, desktop file checks, the Debian package, fuzzing, the Prometheus file (promtool)
  fdisk e2fsprogs desktop-file-utils appstream dpkg-dev file clang-14 libclang-rt-14-dev prometheus
  # benchmarks and the screenshot: a virtual display and an X11 map watcher
  xvfb xauth libxcb1-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null; then
  as_root=(sudo)
else
  echo "setup: missing packages (${missing[*]}) and neither root nor sudo to install them" >&2
  exit 1
fi
echo "setup: installing ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
