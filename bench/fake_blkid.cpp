// A blkid that takes 5 ms: sleeps, then prints a UUID made from the device
// name (its last argument), as `blkid -s UUID -o value DEVICE` would. Linked
// statically and kept to the C library, so that starting it costs little
// beside the 5 ms and the figures show the caller, not the dynamic loader.
#include <cstdio>
#include <cstring>
#include <ctime>

int main(int argc, char **argv)
{
    const timespec pause{0, 5'000'000};
    nanosleep(&pause, nullptr);
    const char *device = argc > 1 ? argv[argc - 1] : "";
    const char *slash = std::strrchr(device, '/');
    std::printf("UUID-%s\n", slash ? slash + 1 : device);
    return 0;
}
