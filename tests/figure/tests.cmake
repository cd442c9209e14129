# The figure's tests. The unit test binary gets the result-file fixture writer and the
# figure samples; the browser tests render fixture figures in headless Chromium.
set(VESCULAN_PLOT_TESTS ${CMAKE_CURRENT_LIST_DIR})

target_sources(vesculan_unit_tests PRIVATE ${VESCULAN_PLOT_TESTS}/result_file_fixture.cpp
                                           ${VESCULAN_PLOT_TESTS}/figure_samples.cpp)

add_executable(plot_fixture_writer ${VESCULAN_PLOT_TESTS}/plot_fixture_writer.cpp
                                   ${VESCULAN_PLOT_TESTS}/result_file_fixture.cpp)
target_include_directories(plot_fixture_writer PRIVATE ${PROJECT_SOURCE_DIR}/tests)

add_executable(figure_sample_writer ${VESCULAN_PLOT_TESTS}/figure_sample_writer.cpp
                                    ${VESCULAN_PLOT_TESTS}/figure_samples.cpp)
target_include_directories(figure_sample_writer PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(figure_sample_writer PRIVATE vesculan_internals)

find_package(ZLIB REQUIRED)
add_executable(figure_png_check ${VESCULAN_PLOT_TESTS}/figure_png_check.cpp)
target_include_directories(figure_png_check PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(figure_png_check PRIVATE ZLIB::ZLIB)

# Each figure is rendered to a PNG, at its natural size and in a window of half that size,
# and checked: every panel has ink, the gaps between panels and the outer margins have none,
# lag-map cells show their colours. Chromium and xmllint come from
# scripts/dependencies.txt; without them the test fails.
set(VESCULAN_PLOT_RENDER bash ${VESCULAN_PLOT_TESTS}/render_in_browser.sh
    $<TARGET_FILE:vesculan-omni-plot> $<TARGET_FILE:figure_png_check>)
foreach(case "2;2;3" "9;2;40" "35;1;60")
  list(GET case 0 classes)
  list(GET case 1 width)
  list(GET case 2 lags)
  add_test(NAME plot.browser_render.classes_${classes}
           COMMAND ${VESCULAN_PLOT_RENDER} fixture $<TARGET_FILE:plot_fixture_writer>
                   ${classes} ${width} ${lags})
  set_tests_properties(plot.browser_render.classes_${classes} PROPERTIES
    LABELS browser TIMEOUT 120)
endforeach()
# The bundled soil map through the console program, as `make demo` draws it.
add_test(NAME plot.browser_render.example
         COMMAND ${VESCULAN_PLOT_RENDER} run $<TARGET_FILE:vesculan-omni>
                 ${PROJECT_SOURCE_DIR}/examples/meuse_soil.txt 2)
set_tests_properties(plot.browser_render.example PROPERTIES LABELS browser TIMEOUT 120)
# Hand-made models: named classes in map units with three directions, and lag maps.
foreach(kind directions lag-maps)
  add_test(NAME plot.browser_render.${kind}
           COMMAND ${VESCULAN_PLOT_RENDER} sample $<TARGET_FILE:figure_sample_writer> ${kind})
  set_tests_properties(plot.browser_render.${kind} PROPERTIES LABELS browser TIMEOUT 120)
endforeach()
# Fitted models drawn by vesculan: markers (hollow ones where few pairs start) with the
# model's curve; four directions, each past 40 lags, with the fitted curve.
foreach(case_text "model|--fit|exponential|--max-lag|20"
                  "directions_model|--directions|0,45,90,135|--fit|markov")
  string(REPLACE "|" ";" case "${case_text}")
  list(GET case 0 name)
  list(REMOVE_AT case 0)
  add_test(NAME plot.browser_render.${name}
           COMMAND ${VESCULAN_PLOT_RENDER} command $<TARGET_FILE:vesculan-cli>
                   ${PROJECT_SOURCE_DIR}/examples/jura_rock.txt ${case})
  set_tests_properties(plot.browser_render.${name} PROPERTIES LABELS browser TIMEOUT 120)
endforeach()
