"""Modules of the polygon data set generator (tools/gen_polygons.py)."""
