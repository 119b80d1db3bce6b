# Shared libraries loaded at their first call instead of at start-up.
#
# libmpv and the sound server's client library bring some eighty further libraries with
# them; loading and relocating those took about a third of the time to the first window
# and a third of the memory of a program that never played a movie. The window needs
# none of them. mq_load_lazily(<imported target>) keeps the target's compile settings but
# links, in place of its libraries, a stub for every function they export: the first call
# of any of them opens the library (dlopen, by its soname), and each stub jumps straight to
# the library's function from then on. Only functions are stubbed: taking a data symbol
# from such a library is a link error, never a silent fault.
#
# The stubs are written for x86-64 (System V); elsewhere the libraries stay linked as
# they are. Call mq_write_lazy_stubs() once, after every mq_load_lazily().

set(MQ_LAZY_SUPPORTED OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$" AND NOT MQ_BUILD_FUZZ)
  set(MQ_LAZY_SUPPORTED ON)
  enable_language(ASM)
endif()
set_property(GLOBAL PROPERTY MQ_LAZY_SONAMES "")
set_property(GLOBAL PROPERTY MQ_LAZY_SYMBOLS "")

function(mq_load_lazily target)
  if(NOT MQ_LAZY_SUPPORTED)
    return()
  endif()
  get_target_property(libs ${target} INTERFACE_LINK_LIBRARIES)
  get_property(sonames GLOBAL PROPERTY MQ_LAZY_SONAMES)
  get_property(symbols GLOBAL PROPERTY MQ_LAZY_SYMBOLS)
  foreach(lib IN LISTS libs)
    if(NOT lib MATCHES "\\.so")
      message(FATAL_ERROR "mq_load_lazily(${target}): ${lib} is not a shared library")
    endif()
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${lib} OUTPUT_VARIABLE head RESULT_VARIABLE failed)
    string(REGEX MATCH "SONAME +([^\n ]+)" found "${head}")
    if(failed OR NOT found)
      message(FATAL_ERROR "mq_load_lazily(${target}): no soname in ${lib}")
    endif()
    set(soname ${CMAKE_MATCH_1})
    list(LENGTH sonames index)
    list(APPEND sonames ${soname})
    execute_process(COMMAND ${CMAKE_NM} -D --defined-only ${lib} OUTPUT_VARIABLE table RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "mq_load_lazily(${target}): cannot list the functions of ${lib}")
    endif()
    string(REGEX MATCHALL "[0-9a-f]+ [TW] [A-Za-z_][A-Za-z0-9_]*" entries "${table}")
    foreach(entry IN LISTS entries)
      string(REGEX REPLACE "^[0-9a-f]+ [TW] " "" name "${entry}")
      list(APPEND symbols "${index}:${name}")
    endforeach()
  endforeach()
  set_property(GLOBAL PROPERTY MQ_LAZY_SONAMES "${sonames}")
  set_property(GLOBAL PROPERTY MQ_LAZY_SYMBOLS "${symbols}")
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "mqlazy;${CMAKE_DL_LIBS}"
                                             INTERFACE_LINK_OPTIONS "" INTERFACE_LINK_DIRECTORIES "")
endfunction()

function(mq_write_lazy_stubs)
  if(NOT MQ_LAZY_SUPPORTED)
    return()
  endif()
  get_property(sonames GLOBAL PROPERTY MQ_LAZY_SONAMES)
  get_property(symbols GLOBAL PROPERTY MQ_LAZY_SYMBOLS)
  set(dir ${CMAKE_BINARY_DIR}/lazy)
  set(asm "# Written by cmake/LoadLazily.cmake: one stub a function.\n\t.text\n")
  set(table "// Written by cmake/LoadLazily.cmake.\n#include <cstddef>\nextern \"C\" {\n")
  string(APPEND table "extern const char* const mq_lazy_sonames[] = {\n")
  foreach(soname IN LISTS sonames)
    string(APPEND table "    \"${soname}\",\n")
  endforeach()
  string(APPEND table "    nullptr};\nextern const unsigned short mq_lazy_library[];\nextern const char* const mq_lazy_names[];\n")
  set(names "")
  set(owners "")
  set(slots "")
  set(seen "")
  set(n 0)
  foreach(entry IN LISTS symbols)
    string(REGEX REPLACE ":.*" "" owner "${entry}")
    string(REGEX REPLACE "^[0-9]+:" "" name "${entry}")
    if(name IN_LIST seen)
      continue()  # exported by two of the libraries: the first one listed answers
    endif()
    list(APPEND seen ${name})
    string(APPEND asm "\t.globl ${name}\n\t.type ${name},@function\n${name}:\n\tjmp *mq_lazy_slots+${n}*8(%rip)\n"
                      "mq_lazy_first_${n}:\n\tpushq $${n}\n\tjmp mq_lazy_first_call\n")
    string(APPEND names "    \"${name}\",\n")
    string(APPEND owners "${owner},")
    string(APPEND slots "\t.quad mq_lazy_first_${n}\n")
    math(EXPR n "${n} + 1")
  endforeach()
  string(APPEND table "const unsigned short mq_lazy_library[] = {${owners}};\nconst char* const mq_lazy_names[] = {\n${names}};\n")
  string(APPEND table "extern const std::size_t mq_lazy_count = ${n};\n}\n")
  string(APPEND asm "\n\t.data\n\t.balign 8\n\t.globl mq_lazy_slots\n\t.hidden mq_lazy_slots\nmq_lazy_slots:\n${slots}")
  string(APPEND asm "\n\t.section .note.GNU-stack,\"\",@progbits\n")
  file(CONFIGURE OUTPUT ${dir}/LazyStubs.S CONTENT "${asm}" @ONLY)
  file(CONFIGURE OUTPUT ${dir}/LazyTable.cpp CONTENT "${table}" @ONLY)
  add_library(mqlazy STATIC ${dir}/LazyStubs.S ${dir}/LazyTable.cpp ${PROJECT_SOURCE_DIR}/platform/lazy/LazyLoader.S
                            ${PROJECT_SOURCE_DIR}/platform/lazy/LazyLoader.cpp)
  target_link_libraries(mqlazy PUBLIC ${CMAKE_DL_LIBS})
endfunction()
