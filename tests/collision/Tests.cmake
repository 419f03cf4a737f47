# Tests of src/collision.
