kalvorin_fuzz_target(position_config SOURCES position_config_fuzz.cpp DEPENDS Kalvorin::panels)
