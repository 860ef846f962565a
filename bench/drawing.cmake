# PDF export of an A0 sheet of 25k, 50k and 100k entities with a shaded
# picture; and one hatch near the line limit with a spline boundary.
quorvane_bench(pdf_export_bench SOURCES pdf_export_bench.cpp LINKS torv_drawing)
