# Locates the BALL 1.5 library as Debian ships it.
#
# The packaged BALLConfig.cmake points at build-tree paths that do not exist
# on an installed system, and there is no unversioned libBALL.so, so we look
# for the versioned shared object ourselves and add the Qt5Core flags that
# BALL's headers need.  Defines the imported target BALL::BALL.

find_path(BALL_INCLUDE_DIR BALL/KERNEL/protein.h
  PATHS /usr/include /usr/local/include)
find_library(BALL_LIBRARY
  NAMES BALL libBALL.so.1.5
  PATHS /usr/lib /usr/lib/x86_64-linux-gnu /usr/local/lib)
find_package(Qt5Core QUIET)
if(NOT Qt5Core_FOUND)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(QT5CORE REQUIRED IMPORTED_TARGET Qt5Core)
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(BALL DEFAULT_MSG BALL_LIBRARY BALL_INCLUDE_DIR)

if(BALL_FOUND AND NOT TARGET BALL::BALL)
  add_library(BALL::BALL UNKNOWN IMPORTED)
  set_target_properties(BALL::BALL PROPERTIES
    IMPORTED_LOCATION "${BALL_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${BALL_INCLUDE_DIR}"
    INTERFACE_COMPILE_DEFINITIONS "QT_NO_KEYWORDS"
    INTERFACE_POSITION_INDEPENDENT_CODE ON)
  if(Qt5Core_FOUND)
    set_property(TARGET BALL::BALL APPEND PROPERTY INTERFACE_LINK_LIBRARIES Qt5::Core)
  else()
    set_property(TARGET BALL::BALL APPEND PROPERTY INTERFACE_LINK_LIBRARIES PkgConfig::QT5CORE)
  endif()
  # BALL's headers are full of warnings of their own; treat them as system headers.
  set_property(TARGET BALL::BALL PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${BALL_INCLUDE_DIR}")
endif()
