# Properties of the core library as built.
add_test(NAME CoreLibrary.HoldsNoMutableStaticState
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/no_static_state.sh $<TARGET_FILE:vesculan>)
set_tests_properties(CoreLibrary.HoldsNoMutableStaticState PROPERTIES LABELS library)
if(TARGET vesculan_raster)
  add_test(NAME RasterLibrary.HoldsNoMutableStaticState
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/no_static_state.sh $<TARGET_FILE:vesculan_raster>)
  set_tests_properties(RasterLibrary.HoldsNoMutableStaticState PROPERTIES LABELS library)
endif()
