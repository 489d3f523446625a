# Cross build for the router: 32-bit MIPS, little-endian, with Debian's cross
# toolchain and the target's multiarch -dev packages (dpkg --add-architecture
# mipsel), which live in /usr/lib/mipsel-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mipsel)
set(CMAKE_C_COMPILER mipsel-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER mipsel-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE mipsel-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# Tests and helper programs run under qemu-user with the cross toolchain's C
# library. Multiarch libc6:mipsel (which the mipsel -dev packages bring) must
# not join it in the same process: the loader would find it through the host's
# cache and every forked child would die. LD_LIBRARY_PATH puts the cross
# library first; the other mipsel libraries are found after it.
set(CMAKE_CROSSCOMPILING_EMULATOR
    qemu-mipsel;-L;/usr/mipsel-linux-gnu;-E;LD_LIBRARY_PATH=/usr/mipsel-linux-gnu/lib:/usr/lib/mipsel-linux-gnu)
