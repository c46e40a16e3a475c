# The Windows build with the windows: Qt's own toolchain file for the static Qt that
# scripts/qt-windows builds, which loads cmake/mingw-w64-x86_64.cmake first and then lets
# find_package see that Qt (a plain CMAKE_PREFIX_PATH is re-rooted under the mingw-w64 root and
# finds nothing). QUINDLE_QT_WINDOWS names another Qt install to use.
if(DEFINED ENV{QUINDLE_QT_WINDOWS} AND NOT "$ENV{QUINDLE_QT_WINDOWS}" STREQUAL "")
  set(QUINDLE_QT_WINDOWS "$ENV{QUINDLE_QT_WINDOWS}")
elseif(NOT QUINDLE_QT_WINDOWS)
  execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../scripts/qt-windows prefix
                  OUTPUT_VARIABLE QUINDLE_QT_WINDOWS OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
set(QUINDLE_QT_WINDOWS "${QUINDLE_QT_WINDOWS}" CACHE PATH "The static Qt for Windows")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUINDLE_QT_WINDOWS)

set(_quindle_qt_toolchain ${QUINDLE_QT_WINDOWS}/lib/cmake/Qt6/qt.toolchain.cmake)
if(NOT EXISTS ${_quindle_qt_toolchain})
  message(FATAL_ERROR "No Qt for Windows in '${QUINDLE_QT_WINDOWS}': run scripts/install-windows-deps "
                      "(it builds Qt from Debian's source once, about 30 minutes).")
endif()
set(QT_CHAINLOAD_TOOLCHAIN_FILE ${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)
set(QT_HOST_PATH /usr)
include(${_quindle_qt_toolchain})
