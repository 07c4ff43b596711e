# Warnings every target of the project builds with.
function(dgn_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()
