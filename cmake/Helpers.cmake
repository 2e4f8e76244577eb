# Every .cpp below the named folders joins the library, so a new file needs no
# edit here.
function(skarnhold_add_library name)
    set(sources)
    foreach(folder IN LISTS ARGN)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
        list(APPEND sources ${found})
    endforeach()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# The suites that run the whole game under a virtual display.
set(SKARNHOLD_WHOLE_GAME_TESTS "*Smoke.*:EveningRun.*:MenuScriptedRun.*")

# One test program per source folder: every .cpp below tests/<folder>/. A test
# sits in the subfolder that mirrors its source's (tests/platform/d3d9/ for
# platform/d3d9/) and joins its top folder's program, so it is registered once.
# It links the libraries given after the folder, or else the whole game with
# its test support.
function(skarnhold_add_test_folder folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "/GraphicsTestDevice\\.cpp$")
    if(NOT sources)
        return()
    endif()
    string(REPLACE "/" "_" target "tests_${folder}")
    add_executable(${target} ${sources} ${CMAKE_CURRENT_SOURCE_DIR}/support/TestMain.cpp)
    set(links ${ARGN})
    if(NOT links)
        set(links skarnhold_program skarnhold_testsupport)
    endif()
    target_link_libraries(${target} PRIVATE ${links} GTest::gtest GTest::gmock)
    add_dependencies(${target} skarnhold)
    set(environment "SKARNHOLD_HEADLESS=1;SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
    gtest_discover_tests(${target}
        DISCOVERY_TIMEOUT 60
        TEST_FILTER "-${SKARNHOLD_WHOLE_GAME_TESTS}"
        PROPERTIES ENVIRONMENT "${environment}" LABELS ${folder})
    # A whole game under a virtual display keeps several cores busy (the game,
    # its software renderer, the sanitizers): ctest gives each three of its
    # slots, so that a few of them at once do not starve one another's frames.
    gtest_discover_tests(${target}
        DISCOVERY_TIMEOUT 60
        TEST_FILTER "${SKARNHOLD_WHOLE_GAME_TESTS}"
        PROPERTIES ENVIRONMENT "${environment}" LABELS ${folder} PROCESSORS 3)
endfunction()

# A libFuzzer target: fuzz/<name>.cpp defines LLVMFuzzerTestOneInput; its seed
# corpus lives in fuzz/corpus/<name>/.
function(skarnhold_add_fuzzer name)
    add_executable(fuzz_${name} ${PROJECT_SOURCE_DIR}/fuzz/${name}.cpp)
    target_link_libraries(fuzz_${name} PRIVATE skarnhold_program)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY SKARNHOLD_FUZZERS ${name})
endfunction()
