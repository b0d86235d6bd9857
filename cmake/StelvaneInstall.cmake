# The installed package: libraries, public headers and a CMake package config, so that another
# project writes find_package(Stelvane) and links Stelvane::core (no Qt) or Stelvane::widgets.
#
# Each library is a component with an export set of its own, so that a program that needs only
# the core finds the package without Qt. To add one: stelvane_install_library(target component)
# below, and a block for the component in cmake/StelvaneConfig.cmake.in that finds what it needs
# and includes its Stelvane<Component>Targets.cmake. Programs, desktop files and the like install
# beside this block with install() rules of their own.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The libraries, headers and package config form the install component Development, the
# Designer plugin the component Designer, so that either installs alone
# (cmake --install build --component Development).
#
# Headers go under include/stelvane, keeping the layer folders; that folder is the include root,
# so an installed program includes them as the tree does: #include <ioctrl/IOEdit.h>.
set(STELVANE_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/stelvane)
set(STELVANE_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Stelvane)

# stelvane_install_library(TARGET COMPONENT): installs TARGET as Stelvane::COMPONENT, exported
# in StelvaneComponentTargets.cmake (Component capitalised).
function(stelvane_install_library target component)
  string(SUBSTRING ${component} 0 1 first)
  string(SUBSTRING ${component} 1 -1 rest)
  string(TOUPPER ${first} first)
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${component})
  target_include_directories(${target} INTERFACE $<INSTALL_INTERFACE:${STELVANE_INSTALL_INCLUDEDIR}>)
  install(TARGETS ${target} EXPORT Stelvane${first}${rest}Targets COMPONENT Development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(EXPORT Stelvane${first}${rest}Targets NAMESPACE Stelvane:: DESTINATION ${STELVANE_INSTALL_CMAKEDIR}
    COMPONENT Development)
endfunction()

stelvane_install_library(stelvane_core core)
stelvane_install_library(stelvane_widgets widgets)
if(STELVANE_MQTT)
  stelvane_install_library(stelvane_mqtt mqtt)
  stelvane_install_library(stelvane_mqtt_qt mqtt_qt)
endif()

# Every header of the library layers; the viewer's own (src/app) and the Designer plugin's stay out.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/
  DESTINATION ${STELVANE_INSTALL_INCLUDEDIR}
  COMPONENT Development
  FILES_MATCHING PATTERN "*.h"
  PATTERN "app" EXCLUDE
  PATTERN "designer" EXCLUDE)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/StelvaneConfig.cmake.in
  ${PROJECT_BINARY_DIR}/StelvaneConfig.cmake
  INSTALL_DESTINATION ${STELVANE_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/StelvaneConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/StelvaneConfig.cmake ${PROJECT_BINARY_DIR}/StelvaneConfigVersion.cmake
  DESTINATION ${STELVANE_INSTALL_CMAKEDIR}
  COMPONENT Development)
