# Makes a host's header-only library usable in the Windows build: its folder under /usr/include is
# copied alone into the build, so that the rest of /usr/include (the host's C library) stays out.
function(quindle_host_header_library target folder)
  if(TARGET ${target})
    return()
  endif()
  set(staged ${CMAKE_BINARY_DIR}/host-headers)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing: install the host's package for ${target}")
  endif()
  file(COPY /usr/include/${folder} DESTINATION ${staged})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${staged})
endfunction()
