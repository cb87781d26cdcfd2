Module();
