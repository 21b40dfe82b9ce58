kalvorin_fuzz_target(wizard_inputs SOURCES wizard_inputs_fuzz.cpp DEPENDS Kalvorin::documents)
