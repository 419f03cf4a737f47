# Tests of src/dynamics.
