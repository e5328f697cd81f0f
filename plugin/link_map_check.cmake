# Run on vael.dll's link map once the DLL is linked (cmake -DMAP=FILE -P link_map_check.cmake):
# fails, and so fails the build, when the link took in any of the C++ runtime's exception
# support, which keeps a handle and memory at every free of the DLL (see ../CMakeLists.txt).
file(STRINGS ${MAP} members
     REGEX "^[^ ]+\\.a\\((eh_[^)]*|unwind[^)]*|emutls[^)]*|gthr-win32)\\.o\\)")
if(members)
  list(REMOVE_DUPLICATES members)
  list(JOIN members "\n  " listed)
  message(FATAL_ERROR "vael.dll links in exception support:\n  ${listed}")
endif()
