# Manual pages and the changelog are installed gzip-compressed, as Debian's policy wants.
# kitloom_install_gzipped(<target> <file> <destination>): compresses <file> (a source or a
# file built in this folder) into the build folder and installs the .gz.
function(kitloom_install_gzipped target file destination)
  get_filename_component(name ${file} NAME)
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${compressed} -P ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
    DEPENDS ${file} ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
    COMMENT "Compressing ${name}")
  add_custom_target(${target} ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION ${destination})
endfunction()
