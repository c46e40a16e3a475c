if(WIN32)
  enable_language(RC)
endif()

# On Windows, a program file carries the icon (resources/quindle.ico; Qt also gives it to every
# window) and a version record with the project's version.
function(quindle_add_windows_resources target description)
  if(WIN32)
    set(QUINDLE_PROGRAM ${target})
    set(QUINDLE_FILE_DESCRIPTION ${description})
    set(QUINDLE_ICON ${PROJECT_SOURCE_DIR}/resources/quindle.ico)
    configure_file(${PROJECT_SOURCE_DIR}/resources/quindle.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  endif()
endfunction()
