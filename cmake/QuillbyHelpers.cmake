# Small helpers that keep the folder CMake files declarative.

# quillby_include_root(<target> <scope> <folder>)
# Lets <target> (and, with PUBLIC or INTERFACE, whatever links it) include
# the headers of <folder> as "<folder>/<file>.h", and nothing else of the
# repository. Each target sees only the folders it links, so an include of a
# folder that is not linked fails the build.
function(quillby_include_root target scope folder)
  string(MAKE_C_IDENTIFIER "${folder}" tag)
  set(root ${CMAKE_BINARY_DIR}/include/${target}-${tag})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# quillby_library(<name> FOLDER <folder> SOURCES ... [DEPS ...])
# A static library whose headers, those of <folder>, are included as
# "<folder>/<file>.h" by whatever links it.
function(quillby_library name)
  cmake_parse_arguments(ARG "" "FOLDER" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  quillby_include_root(${name} PUBLIC ${ARG_FOLDER})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# quillby_test(<name> SOURCES ... [DEPS ...] [SHARDS <n>] [SEPARATE <case>...])
# A GoogleTest executable. Tests may include the shared helpers under tests/.
# With QUILLBY_TEST_PER_PROGRAM, CTest runs the program once for all its
# cases (or <n> times, each for a share of them, so that a long program
# can use more than one core) and shows GoogleTest's brief report; each
# SEPARATE case (Suite.Name) runs in an entry of its own, left out of the
# shares, so that a case far longer than the rest does not leave its share
# running on alone. Otherwise CTest discovers the cases and runs each in a
# process of its own.
# Tests build at -O1 -g1 whatever the build type, and share one precompiled
# GoogleTest header per build.
option(QUILLBY_TEST_PER_PROGRAM "One CTest entry per test program instead of one per case" OFF)
function(quillby_test name)
  cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;DEPS;SEPARATE" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  quillby_include_root(${name} PRIVATE tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_options(${name} PRIVATE -O1 -g1)
  get_property(pch_owner GLOBAL PROPERTY QUILLBY_TEST_PCH_OWNER)
  if(pch_owner)
    target_precompile_headers(${name} REUSE_FROM ${pch_owner})
  else()
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h>)
    set_property(GLOBAL PROPERTY QUILLBY_TEST_PCH_OWNER ${name})
  endif()
  if(QUILLBY_TEST_PER_PROGRAM AND (ARG_SHARDS OR ARG_SEPARATE))
    set(rest "")
    if(ARG_SEPARATE)
      list(JOIN ARG_SEPARATE ":" separate)
      set(rest "--gtest_filter=-${separate}")
      foreach(case IN LISTS ARG_SEPARATE)
        add_test(NAME ${name}.${case} COMMAND ${name} --gtest_brief=1 --gtest_filter=${case})
        # Started first, where CTest has no times of its own yet.
        set_tests_properties(${name}.${case} PROPERTIES COST 1000)
      endforeach()
    endif()
    if(NOT ARG_SHARDS)
      set(ARG_SHARDS 1)
    endif()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${name}.${shard} COMMAND ${name} --gtest_brief=1 ${rest})
      set_tests_properties(${name}.${shard} PROPERTIES
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
  elseif(QUILLBY_TEST_PER_PROGRAM)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30)
  endif()
endfunction()
