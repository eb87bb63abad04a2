# Warnings for our own targets; third-party headers come in as system includes.
function(vilmorix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local
    -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-align -Wnull-dereference
    -Wno-missing-field-initializers)
endfunction()
