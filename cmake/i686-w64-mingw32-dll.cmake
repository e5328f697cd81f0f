# The toolchain of vael.dll's own build (plugin/CMakeLists.txt): the cross toolchain with the
# win32 thread model. The posix one links winpthread in, which takes a TLS index at load and
# never gives it back, and Windows has 1,088: a renderer that loads and frees the plug-in for
# every render would end after about a thousand. The DLL starts no threads of its own.
include(${CMAKE_CURRENT_LIST_DIR}/i686-w64-mingw32.cmake)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
