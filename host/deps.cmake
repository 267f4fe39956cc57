# Libraries of the host's verbs. Each owner keeps a clearly marked block.

# --- devmode defaults|show (settings) ---
# The host forms default records with the driver's own settings code over
# lumarender's tables, linked in and opened as a resource module.
target_link_libraries(lumetra PRIVATE luma-settings)
target_sources(lumetra PRIVATE $<TARGET_OBJECTS:lumarender_resources>)
if(LUMA_BUILD_TESTS)
  add_executable(host_devmode_tests tests/devmode_verb_test.cpp devmode_defaults.cpp devmode_fields.cpp
                                    devmode_show.cpp $<TARGET_OBJECTS:lumarender_resources>)
  luma_warnings(host_devmode_tests)
  target_include_directories(host_devmode_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR})
  target_link_libraries(host_devmode_tests PRIVATE luma-settings CLI11::CLI11
                        nlohmann_json::nlohmann_json GTest::gtest_main)
  target_compile_definitions(host_devmode_tests PRIVATE LUMETRA_PROGRAM="$<TARGET_FILE:lumetra>")
  add_dependencies(host_devmode_tests lumetra)
  gtest_discover_tests(host_devmode_tests DISCOVERY_TIMEOUT 60)
endif()
# --- end of the devmode block ---
