# What `cmake --install` puts under the prefix: the suite's shared libraries in lib/, their public
# headers in include/quorvanex/, the programs in bin/, and for the device API a pkg-config file
# (lib/pkgconfig/quorvanex.pc) and a CMake package (find_package(Quorvanex), target
# Quorvanex::Quorvanex). Run paths are relative to the installed files ($ORIGIN), so the tree works
# wherever it is installed or moved to.
include(GNUInstallDirs)

set(QV_PACKAGE_VERSION 1.0.0)
set(qv_install_libraries
    QVCommbase QVDriver03 QVDriver02 QVDriver01 Quorvanex QuorvanexX QuorvanexCardFormat QuorvanexDrv)
set(qv_install_programs controlhost Tickbench TickbenchB qv_sim_main)
file(RELATIVE_PATH qv_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})

foreach(target ${qv_install_libraries})
  if(TARGET ${target})
    # A library finds the libraries it needs beside itself.
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${target} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  endif()
endforeach()
foreach(target ${qv_install_programs})
  if(TARGET ${target})
    # The programs load the device API by name (dlopen) as well as link the libraries.
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN;$ORIGIN/${qv_bin_to_lib}")
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
# The workbook reader the controls run is looked for beside their library.
if(TARGET qv_xls_cells)
  install(TARGETS qv_xls_cells RUNTIME DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

# The public headers, spelt as in the tree ("deviceapi/quorvanex.h"). The headers of common/ and
# the two of platform/ and the UI services that public headers include come along.
set(qv_header_folders
    common/include deviceapi/include protocol/include oldprotocol/include identify/include
    usbreader/hid/include usbreader/serialreader/include usbreader/coders/include
    usbreader/gbbig5/include controls/include devserver/include gui/uiservices/include)
set(qv_include_destination ${CMAKE_INSTALL_INCLUDEDIR}/quorvanex)
foreach(folder ${qv_header_folders})
  if(EXISTS ${CMAKE_SOURCE_DIR}/${folder})
    install(DIRECTORY ${CMAKE_SOURCE_DIR}/${folder}/ DESTINATION ${qv_include_destination}
            FILES_MATCHING PATTERN "*.h")
  endif()
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/platform/include/platform/socket_errors.h
        DESTINATION ${qv_include_destination}/platform)

# pkg-config and the CMake package find the tree from where their own file lies.
file(RELATIVE_PATH qv_pc_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(${CMAKE_SOURCE_DIR}/cmake/quorvanex.pc.in ${CMAKE_BINARY_DIR}/install/quorvanex.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/install/quorvanex.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(qv_package_folder ${CMAKE_INSTALL_LIBDIR}/cmake/Quorvanex)
file(RELATIVE_PATH qv_package_to_prefix ${CMAKE_INSTALL_PREFIX}/${qv_package_folder} ${CMAKE_INSTALL_PREFIX})
configure_file(${CMAKE_SOURCE_DIR}/cmake/QuorvanexConfig.cmake.in ${CMAKE_BINARY_DIR}/install/QuorvanexConfig.cmake @ONLY)
include(CMakePackageConfigHelpers)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/install/QuorvanexConfigVersion.cmake
                                 VERSION ${QV_PACKAGE_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/install/QuorvanexConfig.cmake ${CMAKE_BINARY_DIR}/install/QuorvanexConfigVersion.cmake
        DESTINATION ${qv_package_folder})
