# The Debian package: configure a Release build, build it, then `cpack -G DEB` in that folder.
set(NIGHTGLOW_MAINTAINER "Nightglow developers <nightglow@users.noreply.invalid>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nightglow)
set(CPACK_PACKAGE_VENDOR "Nightglow developers")
set(CPACK_PACKAGE_CONTACT "${NIGHTGLOW_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "light show editor and screen saver")
set(CPACK_PACKAGE_DESCRIPTION
    "Nightglow paints light shows on a grid of 41 x 20 round lights in nine colours.
The editor keeps pictures as numbered frames, plays them back as an animation
and saves them as scene files (.ngq), which open from the file manager.
The screen saver plays a scene full-screen, or in the window that XScreenSaver
or a screen locker lends it; its settings choose the scene and the speed.
nightglow-compose makes scenes from scrolling text and from pictures and
animated GIFs; nightglow-render turns scenes into GIF and PNG pictures;
nightglow-send plays scenes on LED matrices over the network (DDP, E1.31,
Art-Net and WLED).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # nightglow_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${NIGHTGLOW_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON) # dpkg-shlibdeps, from dpkg-dev: Qt, zlib, ICU (libicu<version>)
# The bitmap fonts nightglow-compose and the editor's banners read at run time; added to what
# dpkg-shlibdeps finds.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-spleen, unifont")
# Qt's Wayland plugin lets the windows run natively on a Wayland desktop instead of through
# XWayland with a warning.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
