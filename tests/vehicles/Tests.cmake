# Tests of src/vehicles.
