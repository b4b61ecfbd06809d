# Start to a running window, pen-up to stroke on screen and resident memory of the assembled application,
# driven through the journeys' harness.
set(release_measures_journeys ${CMAKE_SOURCE_DIR}/app/tests/journeys)
add_executable(release_measures ${CMAKE_CURRENT_LIST_DIR}/release_measures.cpp
               ${release_measures_journeys}/journey_runner.cpp ${release_measures_journeys}/journey_driver.cpp
               ${release_measures_journeys}/dorvo_screens.cpp ${release_measures_journeys}/screen_reading.cpp
               ${release_measures_journeys}/kept_pages.cpp)
target_link_libraries(release_measures PRIVATE dorvo_entry dorvo_test_services GTest::gtest)
target_include_directories(release_measures PRIVATE "${DORVO_GENERATED_INCLUDE_DIR}")
add_dependencies(release_measures dorvo_resources)
