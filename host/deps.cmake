# Libraries of the host's verbs. Each owner keeps a clearly marked block.

# --- print, printers, caps, devmode convert|check (ready-made printers) ---
target_link_libraries(lumetra PRIVATE luma-sim)
# The driver set is loaded at run time from the program's folder; build it with the host.
foreach(plugin lumaui lumarender lumaport lumalangmon)
  if(TARGET ${plugin})
    add_dependencies(lumetra ${plugin})
  endif()
endforeach()
# --- end of the print block ---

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

# --- render, decode (graphics engine and application; job-stream inspector) ---
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
target_link_libraries(lumetra PRIVATE luma-job-inspect JPEG::JPEG PNG::PNG)
# --- end of the render block ---

# --- send, ports (SCSI port monitor) ---
if(LUMA_BUILD_TESTS)
  add_executable(host_send_tests tests/send_verb_test.cpp)
  luma_warnings(host_send_tests)
  target_link_libraries(host_send_tests PRIVATE luma-sim GTest::gtest_main)
  target_compile_definitions(host_send_tests PRIVATE LUMETRA_PROGRAM="$<TARGET_FILE:lumetra>")
  add_dependencies(host_send_tests lumetra lumaport lumarender lumaui)
  gtest_discover_tests(host_send_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endif()
# --- end of the send block ---

# --- photos (EXIF orientation, colour profiles, placement on the page) ---
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUMA_EXIF REQUIRED IMPORTED_TARGET libexif)
pkg_check_modules(LUMA_LCMS REQUIRED IMPORTED_TARGET lcms2)
target_link_libraries(lumetra PRIVATE PkgConfig::LUMA_EXIF PkgConfig::LUMA_LCMS)
if(LUMA_BUILD_TESTS)
  add_executable(host_photo_tests tests/photo_orientation_test.cpp tests/photo_colour_test.cpp
                                  tests/page_placement_test.cpp tests/photo_fixtures.cpp
                                  image_io.cpp image_metadata.cpp exif_orientation.cpp colour_profile.cpp
                                  photo_input.cpp page_placement.cpp engine_driver.cpp)
  luma_warnings(host_photo_tests)
  target_include_directories(host_photo_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR})
  target_link_libraries(host_photo_tests PRIVATE luma-platform JPEG::JPEG PNG::PNG PkgConfig::LUMA_EXIF
                        PkgConfig::LUMA_LCMS GTest::gtest_main)
  gtest_discover_tests(host_photo_tests DISCOVERY_TIMEOUT 60)
endif()
# --- end of the photos block ---
