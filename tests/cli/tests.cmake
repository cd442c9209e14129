# The figure vesculan draws of the bundled soil map, rendered in headless Chromium and checked
# like the plot tool's figures.
add_test(NAME cli.browser_render.soil_map
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/plot/render_in_browser.sh
                 $<TARGET_FILE:vesculan-omni-plot> $<TARGET_FILE:figure_png_check>
                 command $<TARGET_FILE:vesculan-cli> ${PROJECT_SOURCE_DIR}/examples/meuse_soil.txt
                 --width 2)
set_tests_properties(cli.browser_render.soil_map PROPERTIES LABELS browser TIMEOUT 120)
