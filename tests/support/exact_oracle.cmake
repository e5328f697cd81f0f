# The exact oracle of the rounding tests, MPFR over GMP (Debian's libmpfr-dev, libgmp-dev):
# native builds only, shared by the oracle test and the shading fuzz target.
if(NOT TARGET exact_oracle)
  find_path(MPFR_INCLUDE_DIR mpfr.h REQUIRED)
  find_library(MPFR_LIBRARY mpfr REQUIRED)
  find_library(GMP_LIBRARY gmp REQUIRED)
  add_library(exact_oracle STATIC ${CMAKE_CURRENT_LIST_DIR}/exact_oracle.cpp)
  target_include_directories(exact_oracle PUBLIC ${PROJECT_SOURCE_DIR} ${MPFR_INCLUDE_DIR})
  target_link_libraries(exact_oracle PUBLIC ${MPFR_LIBRARY} ${GMP_LIBRARY})
endif()
