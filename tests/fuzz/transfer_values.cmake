kalvorin_fuzz_target(transfer_values SOURCES transfer_values_fuzz.cpp DEPENDS Kalvorin::transfer)
