# PDF export of an A0 sheet of 25k, 50k and 100k entities with a shaded
# picture; and one hatch near the line limit with a spline boundary.
quorvane_bench(pdf_export_bench SOURCES pdf_export_bench.cpp LINKS torv_drawing)
# A view's computation on plates of 1k to 10k faces and a 50-part assembly,
# moving the computed view, sections with a break and a break-out, and
# shaded pictures up to the 4096-pixel cap.
quorvane_bench(drawing_view_bench SOURCES drawing_view_bench.cpp LINKS torv_drawing)
# Parts lists of 500 and 2,000 rows: added sorted and renumbered, and
# refreshed.
quorvane_bench(drawing_partslist_bench SOURCES drawing_partslist_bench.cpp LINKS torv_drawing)
# Changing a view that carries 125, 250 and 500 dimensions, or marks, hole
# notes and a hole table; adding centre marks and centrelines; 25 to 100
# symbols listed, drawn again and moved with their view.
quorvane_bench(drawing_annotation_bench SOURCES drawing_annotation_bench.cpp LINKS torv_drawing)
# Balloons on 10 sheets of 2,000 entities, 50 to 200 on one view: listed,
# drawn again and moved with their view.
quorvane_bench(drawing_balloon_bench SOURCES drawing_balloon_bench.cpp LINKS torv_drawing)
