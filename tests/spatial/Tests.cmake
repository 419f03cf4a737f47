# Tests of src/spatial.
