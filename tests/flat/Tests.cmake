# Tests of src/flat.
