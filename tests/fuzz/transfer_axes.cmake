kalvorin_fuzz_target(transfer_axes SOURCES transfer_axes_fuzz.cpp DEPENDS Kalvorin::transfer)
