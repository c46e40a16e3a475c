# GoogleTest: the host's installed package, or, for a cross build (QUINDLE_GTEST_SOURCE_DIR, e.g.
# Debian's /usr/src/googletest), built from source with this build's own compiler.
if(QUINDLE_GTEST_SOURCE_DIR)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${QUINDLE_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()

# A program started through an emulator (Wine) may take long the first time: the emulator sets
# itself up before the test binary lists its tests.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(QUINDLE_DISCOVERY_TIMEOUT 600)
else()
  set(QUINDLE_DISCOVERY_TIMEOUT 60)
endif()

# Tests of a build that has its own label (the Windows build's "wine") carry it, so that ctest -L
# picks them out; quindle_add_test_binary adds it to a binary's own labels.
set(QUINDLE_TEST_LABELS "" CACHE STRING "ctest labels given to every test binary's tests")
