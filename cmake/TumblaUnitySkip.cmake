# Unity builds (TUMBLA_UNITY, see tumbla_target_unity): these sources name
# something at file scope (an anonymous-namespace constant, type or helper)
# that another source of the same target names too, so each is compiled on
# its own. A new clash shows as a redefinition error in a CI build: add the
# file here (its path from the top of the tree) rather than renaming in a
# hurry. Included at the end of the top-level CMakeLists.txt, once every
# target exists.
set(tumbla_unity_skip
  devserver/core/OperatorPage.cpp
  engine/platform/QuitSignal.cpp
  tests/engine/physics/ScenePhysicsTest.cpp
  tests/game/board/BoardThreadsTest.cpp
  tests/game/effects/EffectSystemTest.cpp
  tests/game/localserver/ServerOddsTest.cpp
  tests/game/ui/MainScreenScenarioTest.cpp)

if(TUMBLA_UNITY)
  foreach(f IN LISTS tumbla_unity_skip)
    get_filename_component(dir "${PROJECT_SOURCE_DIR}/${f}" DIRECTORY)
    set_source_files_properties("${PROJECT_SOURCE_DIR}/${f}" DIRECTORY "${dir}"
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endif()
