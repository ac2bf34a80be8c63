# Project-wide build helpers: sanitizers, tests, fuzz targets and benchmarks.

# The sanitizer builds exist to run the tests: -O1 with line tables only compiles and links far
# faster than -O2 with full debug information, and the sanitizers' stack traces still name each
# frame's function, file and line.
if(QV_SANITIZE OR QV_TSAN)
  foreach(lang C CXX)
    if(CMAKE_${lang}_COMPILER_ID MATCHES "Clang")
      set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO "-O1 -gline-tables-only -DNDEBUG")
    else()
      set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
    endif()
  endforeach()
endif()
# lld links the static stacks several times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld QV_HAVE_LLD)
if(QV_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

if(QV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(QV_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(QV_FUZZ)
  # Everything is built with coverage so the fuzz targets see into the libraries.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# qv_add_test(<name> SOURCES ... LIBS ... [LABELS ...] [ENVIRONMENT VAR=value ...])
# GoogleTest suites whose cases are registered with CTest one by one. <name> is an object library,
# so the usual target_* calls add to it; at the end of the folder, the tests that share labels,
# environment and libraries are linked into one program (qv_link_test_programs), which keeps the
# build from linking the same static stack into dozens of programs.
function(qv_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_library(${name} OBJECT ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock pthread)
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  set_target_properties(${name} PROPERTIES QV_TEST_LABELS "${T_LABELS}" QV_TEST_ENVIRONMENT "${T_ENVIRONMENT}")
  get_property(tests DIRECTORY PROPERTY QV_TESTS)
  if(NOT tests)
    cmake_language(DEFER CALL qv_link_test_programs)
  endif()
  set_property(DIRECTORY APPEND PROPERTY QV_TESTS ${name})
endfunction()

# Links the folder's tests into programs, one per set of labels, environment and libraries (a
# library given to one test only, such as one edition of the setup tool, keeps it apart). A source
# that several tests list (the Qt application of the GUI tests) is compiled once per program.
# Programs holding a test labelled "threads" join the target threads_tests, all that the
# ThreadSanitizer stage builds.
function(qv_link_test_programs)
  get_property(tests DIRECTORY PROPERTY QV_TESTS)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(keys)
  foreach(t ${tests})
    get_target_property(labels ${t} QV_TEST_LABELS)
    get_target_property(environment ${t} QV_TEST_ENVIRONMENT)
    get_target_property(libs ${t} LINK_LIBRARIES)
    string(SHA1 key "${labels}|${environment}|${libs}")
    if(NOT key IN_LIST keys)
      list(APPEND keys ${key})
      list(LENGTH keys n)
      set(program tests_${folder})
      if(n GREATER 1)
        set(program tests_${folder}_${n})
      endif()
      set(program_of_${key} ${program})
      set(labels_of_${key} "${labels}")
      set(environment_of_${key} "${environment}")
      set(members_of_${key})
    endif()
    list(APPEND members_of_${key} ${t})
  endforeach()

  include(GoogleTest)
  foreach(key ${keys})
    set(program ${program_of_${key}})
    add_executable(${program})
    set(seen)
    foreach(t ${members_of_${key}})
      get_target_property(sources ${t} SOURCES)
      set(kept)
      foreach(s ${sources})
        get_filename_component(path ${s} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        if(NOT path IN_LIST seen)
          list(APPEND seen ${path})
          list(APPEND kept ${s})
        endif()
      endforeach()
      set_property(TARGET ${t} PROPERTY SOURCES ${kept})
      # GoogleTest, and Qt for the tests that use it, come precompiled (tests/CMakeLists.txt).
      qv_links_qt(${t} uses_qt)
      if(uses_qt)
        target_precompile_headers(${t} REUSE_FROM qv_test_pch_qt)
      else()
        target_precompile_headers(${t} REUSE_FROM qv_test_pch)
      endif()
      target_link_libraries(${program} PRIVATE ${t})
      foreach(property ENABLE_EXPORTS BUILD_RPATH LINK_OPTIONS)
        get_target_property(value ${t} ${property})
        if(value)
          set_property(TARGET ${program} APPEND PROPERTY ${property} ${value})
        endif()
      endforeach()
    endforeach()
    target_link_libraries(${program} PRIVATE GTest::gtest_main)

    gtest_discover_tests(${program} DISCOVERY_TIMEOUT 60)
    # Labels are set once the cases are known: a list of labels cannot pass through the
    # discovery's PROPERTIES (it splits them into separate arguments).
    set(label_script ${CMAKE_CURRENT_BINARY_DIR}/${program}_labels.cmake)
    # Every test process starts with broadcasts kept on the loopback network, so a test that
    # forgets to choose an address never reaches a real LAN; a test's own ENVIRONMENT comes later
    # and wins.
    set(test_environment QV_TRANSPORT_BROADCASTADDRESS=127.255.255.255 QV_TRANSPORT_BROADCASTINTERFACE=lo
        ${environment_of_${key}})
    set(env_property " ENVIRONMENT \"${test_environment}\"")
    file(WRITE ${label_script}
      "foreach(t IN LISTS ${program}_TESTS)\n  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${labels_of_${key}}\"${env_property})\nendforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_script})
    if("threads" IN_LIST labels_of_${key})
      set_property(GLOBAL APPEND PROPERTY QV_THREADS_TEST_PROGRAMS ${program})
    endif()
  endforeach()
endfunction()

# qv_add_fuzzer(<name> SOURCES ... LIBS ...)
# A libFuzzer target; its seed corpus lives in fuzz/corpus/<name>. CTest replays
# the corpus (label fuzz) so a committed crash reproducer stays fixed.
function(qv_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
  if(QV_TESTS)
    add_test(NAME fuzz.${name} COMMAND ${name} -runs=0 ${corpus})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz)
  endif()
endfunction()

# qv_add_bench(<name> SOURCES ... LIBS ...)
# A Google Benchmark binary. CTest runs it once, briefly (label bench), so it cannot rot;
# real figures come from running the binary by hand.
function(qv_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark pthread)
  if(QV_TESTS)
    add_test(NAME bench.${name} COMMAND ${name} --benchmark_min_time=0.01)
    set_tests_properties(bench.${name} PROPERTIES LABELS bench)
  endif()
endfunction()

# qv_add_subfolders(): adds every immediate subfolder that has a CMakeLists.txt, in name order.
# Test, fuzz, benchmark and simulator folders use it so each family brings its own list.
function(qv_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# qv_precompile_qt(<target>): Qt's Core, Gui and Widgets headers precompiled once for the target;
# they make up most of what each of its files compiles.
function(qv_precompile_qt target)
  target_precompile_headers(${target} PRIVATE <QtCore/QtCore> <QtGui/QtGui> <QtWidgets/QtWidgets>)
endfunction()

# qv_links_qt(<target> <result>): whether the target links a Qt library, directly or through its
# libraries.
function(qv_links_qt target result)
  set(pending ${target})
  set(seen)
  while(pending)
    list(POP_FRONT pending t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    if(t MATCHES "^Qt6::")
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
    get_target_property(imported ${t} IMPORTED)
    set(properties INTERFACE_LINK_LIBRARIES)
    if(NOT imported)
      list(APPEND properties LINK_LIBRARIES)
    endif()
    foreach(property ${properties})
      get_target_property(libs ${t} ${property})
      foreach(lib ${libs})
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
        list(APPEND pending ${lib})
      endforeach()
    endforeach()
  endwhile()
  set(${result} FALSE PARENT_SCOPE)
endfunction()

# qv_add_deliverable(<name> PARTS <static libs...> [LIBS <shared libs...>])
# One shared library of the suite. Its component static libraries are linked whole, so every
# export they define is in the library; parts that do not exist yet are skipped. -Bsymbolic keeps
# each library's calls inside itself (QVCommbase and QVDriver02 each keep their own reader link).
function(qv_add_deliverable name)
  cmake_parse_arguments(D "" "" "PARTS;LIBS" ${ARGN})
  set(parts)
  foreach(p ${D_PARTS})
    if(TARGET ${p})
      list(APPEND parts ${p})
    endif()
  endforeach()
  if(NOT parts)
    return()
  endif()
  add_library(${name} SHARED ${CMAKE_SOURCE_DIR}/deliverables/library.cpp)
  target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${parts}>")
  # A part that another part also depends on is linked whole wherever it appears.
  foreach(p ${parts})
    set_property(TARGET ${name} PROPERTY LINK_LIBRARY_OVERRIDE_${p} WHOLE_ARCHIVE)
  endforeach()
  target_link_libraries(${name} PUBLIC ${D_LIBS})
  foreach(p ${parts})
    target_include_directories(${name} PUBLIC $<TARGET_PROPERTY:${p},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic)
  # Sanitizer and coverage runtimes live in the executables, so instrumented libraries keep
  # those symbols open; every other build checks that nothing is left undefined.
  if(NOT QV_SANITIZE AND NOT QV_TSAN AND NOT QV_FUZZ)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# The environment of every GUI test (label gui): Qt's offscreen platform, pinned fonts at 96 DPI,
# the Fusion style, and, in sanitizer builds, the leak suppressions for Qt's and fontconfig's
# allocations that live until the process ends. The sanitizer does not follow __tls_get_addr:
# its exit scan could crash on the dynamic thread-local blocks of Qt's plugins and GLib
# (clang 14 with this glibc), failing a test that had passed.
set(QV_GUI_TEST_ENVIRONMENT
  QT_QPA_PLATFORM=offscreen
  QT_FONT_DPI=96
  QT_STYLE_OVERRIDE=Fusion
  FONTCONFIG_FILE=${CMAKE_SOURCE_DIR}/controls/fonts/fonts.conf
  XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/xdg-cache
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
  LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/lsan-gui.supp)
