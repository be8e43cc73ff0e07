# Install rules: the shared library with its SONAME, the public headers under include/corvin/, the
# CMake package (find_package(Corvin) -> Corvin::corvin) and the pkg-config file corvin.pc.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(CORVIN_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Corvin)
set(CORVIN_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS corvin EXPORT CorvinTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/corvin DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")

install(EXPORT CorvinTargets NAMESPACE Corvin:: DESTINATION ${CORVIN_CMAKE_PACKAGE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/CorvinConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/CorvinConfig.cmake
                              INSTALL_DESTINATION ${CORVIN_CMAKE_PACKAGE_DIR})
# The SONAME carries the major version, so releases of one major version promise the same ABI.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/CorvinConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/CorvinConfig.cmake ${PROJECT_BINARY_DIR}/CorvinConfigVersion.cmake
        DESTINATION ${CORVIN_CMAKE_PACKAGE_DIR})

file(RELATIVE_PATH CORVIN_PC_PREFIX_FROM_PCDIR /prefix/${CORVIN_PKGCONFIG_DIR} /prefix)
string(REGEX REPLACE "/$" "" CORVIN_PC_PREFIX_FROM_PCDIR "${CORVIN_PC_PREFIX_FROM_PCDIR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/corvin.pc.in ${PROJECT_BINARY_DIR}/corvin.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/corvin.pc DESTINATION ${CORVIN_PKGCONFIG_DIR})
