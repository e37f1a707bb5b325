# Every target of the project compiles with the same warnings, and they stay clean.
function(quorvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()
