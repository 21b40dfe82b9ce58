kalvorin_fuzz_target(firmware_hex SOURCES firmware_hex_fuzz.cpp DEPENDS Kalvorin::transfer)
