#include "window/app_main.h"

int main(int argc, char **argv)
{
    vellora::run_vellora(argc, argv);
}
