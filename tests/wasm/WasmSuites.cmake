# GoogleTest built from Debian's sources with em++ (its prebuilt libraries are native).
set(GTEST_SOURCE /usr/src/googletest/googletest)
add_library(wasm_gtest STATIC ${GTEST_SOURCE}/src/gtest-all.cc ${GTEST_SOURCE}/src/gtest_main.cc)
target_include_directories(wasm_gtest SYSTEM PUBLIC ${GTEST_SOURCE}/include PRIVATE ${GTEST_SOURCE})
target_compile_definitions(wasm_gtest PUBLIC GTEST_HAS_PTHREAD=0)

add_executable(wasm_tests ${CMAKE_CURRENT_SOURCE_DIR}/engine/PreferencesStoreTest.cpp
                          ${CMAKE_CURRENT_SOURCE_DIR}/engine/SaveCodeTest.cpp
                          ${CMAKE_CURRENT_SOURCE_DIR}/game/BigNumbersTest.cpp)
target_link_libraries(wasm_tests PRIVATE game wasm_gtest)
target_compile_definitions(wasm_tests PRIVATE EGG_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# .cjs: the repository's package.json makes plain .js files ES modules, which emscripten's
# node output is not.
set_target_properties(wasm_tests PROPERTIES SUFFIX ".cjs")
target_link_options(wasm_tests PRIVATE -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
add_test(NAME wasm_tests COMMAND node --no-experimental-fetch $<TARGET_FILE:wasm_tests>)
set_tests_properties(wasm_tests PROPERTIES LABELS wasm)
# node reads the emitted .js as CommonJS, whatever the repository's package.json says.
file(WRITE ${CMAKE_BINARY_DIR}/package.json "{ \"type\": \"commonjs\" }\n")
