# Lays out the program's resources folder of the build tree (cmake -P):
# TARGET gets a link to every entry of SOURCE; TARGET/vilmora is a folder
# of links to SOURCE/vilmora's entries, with Vilmora-Player linked to PLAYER.
# Links of entries that are gone are removed; nothing is copied.

cmake_policy(VERSION 3.25)

function(link_entry original link)
  if(IS_SYMLINK "${link}")
    file(READ_SYMLINK "${link}" _current)
    if(_current STREQUAL "${original}")
      return()
    endif()
    file(REMOVE "${link}")
  elseif(EXISTS "${link}")
    message(FATAL_ERROR "${link} is in the way of the link to ${original}")
  endif()
  file(CREATE_LINK "${original}" "${link}" SYMBOLIC)
endfunction()

# Links in `folder` whose name is not in `names`.
function(remove_stale_links folder names)
  file(GLOB _present LIST_DIRECTORIES true RELATIVE "${folder}" "${folder}/*")
  foreach(_name IN LISTS _present)
    if(NOT _name IN_LIST names AND IS_SYMLINK "${folder}/${_name}")
      file(REMOVE "${folder}/${_name}")
    endif()
  endforeach()
endfunction()

# Earlier builds linked the whole folder.
if(IS_SYMLINK "${TARGET}")
  file(REMOVE "${TARGET}")
endif()
file(MAKE_DIRECTORY "${TARGET}/vilmora")

file(GLOB _entries LIST_DIRECTORIES true RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(_name IN LISTS _entries)
  if(NOT _name STREQUAL "vilmora")
    link_entry("${SOURCE}/${_name}" "${TARGET}/${_name}")
  endif()
endforeach()
list(APPEND _entries vilmora)
remove_stale_links("${TARGET}" "${_entries}")

file(GLOB _templates LIST_DIRECTORIES true RELATIVE "${SOURCE}/vilmora" "${SOURCE}/vilmora/*")
foreach(_name IN LISTS _templates)
  if(_name STREQUAL "Vilmora-Player")
    link_entry("${PLAYER}" "${TARGET}/vilmora/${_name}")
  else()
    link_entry("${SOURCE}/vilmora/${_name}" "${TARGET}/vilmora/${_name}")
  endif()
endforeach()
list(APPEND _templates Vilmora-Player)
if(NOT EXISTS "${TARGET}/vilmora/Vilmora-Player")
  link_entry("${PLAYER}" "${TARGET}/vilmora/Vilmora-Player")
endif()
remove_stale_links("${TARGET}/vilmora" "${_templates}")
