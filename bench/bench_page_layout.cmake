# The layout stage of the built-in recogniser: the engine's pure pieces, linked directly.
target_link_libraries(${name} PRIVATE glyphwell_ppocr_engine glyphwell_localocr)
