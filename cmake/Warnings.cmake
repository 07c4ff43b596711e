# Warnings every target of the project builds with; errors too when DGN_WERROR is on (CI).
function(dgn_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(DGN_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
