#!/usr/bin/env bash
# Saves docs/screenshot.png and docs/screenshot-dark.png: the real window on a
# virtual X display, on a light and on a dark palette, with the test fakes in
# place of the system tools, replaying a real drive's report and self-test log
# from tests/fixtures. Needs xvfb-run (scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

cmake -S scripts/screenshot -B build-screenshot -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-screenshot --target vellora_screenshot

scenario=$(mktemp -d)
trap 'rm -rf "$scenario"' EXIT
report=$root/tests/fixtures/smartctl/report-ata-hdd-passed-over-30000h.txt
selftest_log=$root/tests/fixtures/smartctl/selftest-completed.txt

# A desktop with its system disk on NVMe and a 6 TB archive drive at /dev/sda.
cat > "$scenario/df.out" <<'TABLE'
Filesystem     Type      Size  Used Avail Use% Mounted on
udev           devtmpfs  7.8G     0  7.8G   0% /dev
tmpfs          tmpfs     1.6G  2.1M  1.6G   1% /run
/dev/nvme0n1p2 ext4      468G  201G  244G  46% /
/dev/nvme0n1p1 vfat      511M  5.9M  506M   2% /boot/efi
/dev/sda1      ext4      5.5T  3.1T  2.1T  60% /srv/archive
TABLE
volume_row=1

# The fakes answer like the tools on that machine, by the device or mount
# point asked about (the last argument) and, for lsblk, by the query.
cat > "$scenario/blkid.sh" <<'SCRIPT'
for last; do :; done
case "$last" in
    /dev/nvme0n1p2) echo 3f9a1c52-7be4-4d0e-9a51-c1e2d7a80b44 ;;
    /dev/sda1) echo 8c1d6e0f-52a3-4b7e-b9d2-04f5e6a7c3d1 ;;
esac
SCRIPT
cat > "$scenario/findmnt.sh" <<'SCRIPT'
for last; do :; done
case "$last" in
    /srv/archive) echo /dev/sda1 ;;
    /) echo /dev/nvme0n1p2 ;;
esac
SCRIPT
# The drives: the NVMe system disk, the archive drive and a USB backup disk
# that sleeps, with nothing mounted.
cat > "$scenario/drives.json" <<'JSON'
{"blockdevices":[
 {"name":"nvme0n1","path":"/dev/nvme0n1","type":"disk","tran":"nvme","model":"KINGSTON SNVS1000G","serial":"50026B7685C9A1F2","size":1000204886016,"rota":false,"rm":false,"hotplug":false,"vendor":null,"subsystems":"block:nvme:pci"},
 {"name":"sda","path":"/dev/sda","type":"disk","tran":"sata","model":"HGST HUS726T6TALE6L4","serial":"V8GXK3ZR","size":6001175126016,"rota":true,"rm":false,"hotplug":false,"vendor":"ATA     ","subsystems":"block:scsi:pci"},
 {"name":"sdb","path":"/dev/sdb","type":"disk","tran":"usb","model":"Elements 25A3","serial":"575844314138","size":4000752599040,"rota":true,"rm":false,"hotplug":true,"vendor":"WD      ","subsystems":"block:scsi:usb:pci"}
]}
JSON
cat > "$scenario/mounts.json" <<'JSON'
{"blockdevices":[
 {"name":"nvme0n1","mountpoint":null,"children":[{"name":"nvme0n1p1","mountpoint":"/boot/efi"},{"name":"nvme0n1p2","mountpoint":"/"}]},
 {"name":"sda","mountpoint":null,"children":[{"name":"sda1","mountpoint":"/srv/archive"}]},
 {"name":"sdb","mountpoint":null,"children":[{"name":"sdb1","mountpoint":null}]}
]}
JSON
cat > "$scenario/lsblk.sh" <<'SCRIPT'
for last; do :; done
case "$*" in
    "-J -d "*) cat "$FAKE_DIR/drives.json" ;;
    "-J -o "*) cat "$FAKE_DIR/mounts.json" ;;
    *NAME,MODEL,SERIAL,VENDOR,SIZE*)
        printf '%s\n' 'NAME   MODEL                SERIAL VENDOR    SIZE' \
                      'sda    HGST HUS726T6TALE6L4        ATA       5.5T' \
                      '└─sda1                                       5.5T' ;;
    *KNAME,PKNAME*)
        printf '%s\n' 'nvme0n1' 'nvme0n1p1 nvme0n1' 'nvme0n1p2 nvme0n1' 'sda' 'sda1      sda' ;;
    *KNAME*) echo "${last#/dev/}" ;;
    *PKNAME*)
        case "$last" in
            /dev/sda1) echo sda ;;
            /dev/nvme0n1p2) echo nvme0n1 ;;
        esac ;;
esac
SCRIPT
# Before the test the log lacks its newest entry, which the test then adds.
# The USB disk is asleep, and left so.
cat > "$scenario/smartctl.sh" <<SCRIPT
case " \$* " in
    *" -n standby,3 "*" /dev/sdb ") cat '$root/tests/fixtures/check/standby.txt'; exit 3 ;;
    *" -t "*) : > "\$FAKE_DIR/test-started"; echo 'Testing has begun.' ;;
    *" -l "*) if [ -e "\$FAKE_DIR/test-started" ]; then cat '$selftest_log'; else sed '/^# 1 /d' '$selftest_log'; fi ;;
    *" /dev/nvme0"*) cat '$root/tests/fixtures/smartctl/report-nvme.txt' ;;
    *) cat '$report' ;;
esac
SCRIPT

for palette in light dark; do
    picture=docs/screenshot.png
    [ "$palette" = dark ] && picture=docs/screenshot-dark.png
    # Each picture starts from the log without the test's entry.
    rm -f "$scenario/test-started"
    PATH="$root/tests/fakebin:$PATH" FAKE_DIR="$scenario" LC_ALL=C.UTF-8 XDG_DATA_HOME="$scenario/data" \
        xvfb-run -a -s "-screen 0 1280x1024x24" \
        build-screenshot/vellora_screenshot "$picture" "$volume_row" $([ "$palette" = dark ] && echo dark)
    echo "screenshot: saved $picture"
done
