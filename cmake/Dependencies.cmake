find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Concurrent)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBAV REQUIRED IMPORTED_TARGET libavcodec libavformat libavutil libswscale libswresample)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
pkg_check_modules(EXIV2 REQUIRED IMPORTED_TARGET exiv2)
pkg_check_modules(TAGLIB REQUIRED IMPORTED_TARGET taglib)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
# The desktop's secret store for the FTP password.
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(OPENSSL REQUIRED IMPORTED_TARGET openssl)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SANE REQUIRED IMPORTED_TARGET sane-backends)
# The window system's focus events and the window manager's stacking order.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
# A PNG's colour profile chunk is packed and checked by ourselves.
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
if(VILMORIX_BUILD_TESTS)
  find_package(GTest REQUIRED)
  # QAbstractItemModelTester and QSignalSpy for the model tests.
  find_package(Qt6 REQUIRED COMPONENTS Test)
  # Written pictures are read back by the format's reference decoders.
  pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
  pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
endif()
if(VILMORIX_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
